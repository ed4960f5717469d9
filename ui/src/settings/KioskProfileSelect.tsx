import { useEffect, useState } from 'react';
import { FormControl, FormField, FormItem, FormLabel, FormMessage } from '@/components/Form';
import { Select, SelectContent, SelectGroup, SelectItem, SelectLabel, SelectTrigger, SelectValue } from '@/components/Select';
import { invoke } from '@/lib/invoke';
import type { KioskSettingsForm } from './kioskSettingsSchema';
import { profileGroups, profileQuery, type ProfileDepartment, type ProfileGroup } from './profileOptions';

type Props = { form: KioskSettingsForm; hasBalance: boolean };

// Reads its options once; the screen draws it anew when the kiosk type changes.
export function KioskProfileSelect({ form, hasBalance }: Props) {
  const [groups, setGroups] = useState<ProfileGroup[]>([]);

  useEffect(() => {
    let live = true;
    invoke<{ data?: ProfileDepartment[] }>('get', { input: { entity: 'departments', params: profileQuery(hasBalance) } }).then(
      (reply) => live && setGroups(profileGroups(reply?.data ?? [], hasBalance)),
      (error) => console.error('Could not read the kiosk profiles:', error),
    );
    return () => {
      live = false;
    };
  }, [hasBalance]);

  const offered = (value: string) => groups.some((group) => group.options.some((option) => option.value === value));

  return (
    <FormField
      control={form.control}
      name="location"
      render={({ field }) => (
        <FormItem>
          <FormLabel>Perfil de kelto</FormLabel>
          {/* A location that this type does not offer stays the field's value; the drop-down just shows the placeholder. */}
          <Select value={field.value && offered(field.value) ? field.value : ''} onValueChange={(value) => value && field.onChange(value)}>
            <FormControl>
              <SelectTrigger>
                <SelectValue placeholder="Selecione o perfil deste kelto" />
              </SelectTrigger>
            </FormControl>
            <SelectContent>
              {groups.map((group, index) => (
                <SelectGroup key={`${index}-${group.label}`}>
                  <SelectLabel>{group.label}</SelectLabel>
                  {group.options.map((option) => (
                    <SelectItem key={option.value} value={option.value}>
                      {option.label}
                    </SelectItem>
                  ))}
                </SelectGroup>
              ))}
            </SelectContent>
          </Select>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}
