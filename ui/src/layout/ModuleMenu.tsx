import { useRef, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/Popover';
import { cn } from '@/lib/cn';
import { useAuth } from '@/session/AuthProvider';
import type { MenuModule } from '@/lib/records';
import { ModuleIcon } from './moduleIcon';

// "/stock" is active on /stock/kits; "/" only on / itself.
export function isModuleActive(moduleUrl: string, pathname: string): boolean {
  const firstSegment = pathname.split('/')[1] ?? '';
  return firstSegment === moduleUrl.slice(1);
}

// Every module shares one row, on a wide screen too (eight modules at 1920 px wrapped to two
// rows of a five-column grid, 16 rem the work below lost); a row too long for the window scrolls
// sideways. On a short screen the tiles are lower, still large enough to press.
const cell =
  'flex h-32 w-full flex-col items-center justify-center gap-2 text-lg font-semibold transition-colors short:h-16 short:gap-1 short:whitespace-nowrap short:px-2 short:text-base';
const iconSize = 'h-10 w-10 short:h-6 short:w-6';

export function ModuleMenu() {
  const { authUser } = useAuth();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const [openName, setOpenName] = useState<string | null>(null);
  const chosen = useRef(false);
  const modules: MenuModule[] = authUser?.user.location.module_role?.modules ?? [];

  return (
    <nav
      aria-label="Módulos"
      className="grid shrink-0 auto-cols-[minmax(8rem,1fr)] grid-flow-col divide-x divide-blue-200 overflow-x-auto bg-blue-100"
    >
      {modules.map((module) => {
        const active = isModuleActive(module.url, pathname);
        const look = cn(
          cell,
          active ? 'bg-blue-900 text-white' : 'hover:bg-blue-200',
          openName === module.name && !active && 'bg-blue-200',
        );
        const submodules = module.submodules ?? [];
        if (submodules.length === 0) {
          return (
            <button
              key={module.name}
              type="button"
              className={look}
              onClick={(event) => {
                // A code reader types into whatever holds the focus: its closing Enter must not press this again.
                event.currentTarget.blur();
                navigate(module.url);
              }}
            >
              <ModuleIcon icon={module.icon} className={iconSize} />
              {module.name}
            </button>
          );
        }
        return (
          <Popover key={module.name} open={openName === module.name} onOpenChange={(open) => setOpenName(open ? module.name : null)}>
            <PopoverTrigger className={look}>
              <ModuleIcon icon={module.icon} className={iconSize} />
              {module.name}
            </PopoverTrigger>
            <PopoverContent
              align="start"
              sideOffset={0}
              className="w-[20vw] divide-y divide-blue-200 rounded-none border-0 bg-blue-50 p-0"
              // The focus goes back to the module only when nothing was chosen: after a choice, a code
              // reader's closing Enter would open the submenu again over the chosen screen.
              onCloseAutoFocus={(event) => {
                if (chosen.current) event.preventDefault();
                chosen.current = false;
              }}
            >
              {submodules.map((sub) => {
                const path = module.url + sub.url;
                return (
                  <Link
                    key={sub.name}
                    to={path}
                    onClick={() => {
                      chosen.current = true;
                      setOpenName(null);
                    }}
                    className={cn(cell, pathname === path ? 'bg-blue-200' : 'hover:bg-blue-100')}
                  >
                    <ModuleIcon icon={sub.icon} className={iconSize} />
                    {sub.name}
                  </Link>
                );
              })}
            </PopoverContent>
          </Popover>
        );
      })}
    </nav>
  );
}
