import { useEffect, useRef, useState } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { LoaderCircle } from 'lucide-react';
import { Button } from '@/components/Button';
import { Form } from '@/components/Form';
import { TextField } from '@/components/fields';
import { Label } from '@/components/Label';
import { Switch } from '@/components/Switch';
import { Logo } from '@/layout/Logo';
import { cn } from '@/lib/cn';
import { SERVER_UNREACHABLE } from '@/components/ServerUnreachable';
import { warmFaceDetection } from '@/lib/faceLibrary';
import { useAuth } from '@/session/AuthProvider';
import type { AuthOutput } from '@/lib/records';
import { FaceDialog } from './FaceDialog';
import { LOGIN_FAILED, loginSchema, type LoginValues } from './loginSchema';
import { authenticate, faceAuthenticate, hasFace, registerFace, serverAnswered, type FaceHandOver } from './loginRequests';

const REGISTERED = 'Informações do usuário cadastradas! Redirecionando para o sistema...';
const REGISTRATION_FAILED = 'Aconteceu uma falha ao cadastrar as informações. Tente novamente.';

export function LoginScreen() {
  const { setAuthUser } = useAuth();
  const navigate = useNavigate();
  const form = useForm<LoginValues>({ resolver: zodResolver(loginSchema), defaultValues: { identifier: '', password: '' } });
  const [showPassword, setShowPassword] = useState(false);
  const [faceLoginOpen, setFaceLoginOpen] = useState(false);
  const [registrationOpen, setRegistrationOpen] = useState(false);
  // A first password login waits here, never stored, until the face is registered.
  const pendingLogin = useRef<AuthOutput | undefined>(undefined);

  // The face networks get ready for the first face while the user reads the screen.
  useEffect(() => void warmFaceDetection(), []);

  const [identifier, password] = form.watch(['identifier', 'password']);
  const failure = form.formState.errors.credentials?.message;
  const signingIn = form.formState.isSubmitting;

  const signIn = (output: AuthOutput) => {
    if (!setAuthUser(output)) throw new Error('login answer refused');
    navigate('/');
  };

  const submit = async ({ identifier, password }: LoginValues) => {
    try {
      const output = await authenticate(identifier, password);
      if (!hasFace(output)) {
        pendingLogin.current = output;
        setRegistrationOpen(true);
        return;
      }
      signIn(output);
    } catch (error) {
      // The native error text is never shown: wrong password and wrong location look alike. A server
      // that cannot be reached is no wrong password, though.
      form.setError('credentials', { message: (await serverAnswered(error)) ? LOGIN_FAILED : SERVER_UNREACHABLE });
    }
  };

  const loginByFace = async (face: FaceHandOver) => {
    try {
      signIn(await faceAuthenticate(face.descriptor));
    } catch (error) {
      toast.error((await serverAnswered(error)) ? LOGIN_FAILED : SERVER_UNREACHABLE);
      setFaceLoginOpen(false);
    }
  };

  const registerPendingFace = async (face: FaceHandOver) => {
    const pending = pendingLogin.current;
    if (!pending) return;
    try {
      const output = await registerFace(pending, face);
      signIn(output);
      toast.success(REGISTERED);
    } catch {
      toast.error(REGISTRATION_FAILED);
    }
  };

  return (
    <div className="flex h-full flex-col items-center justify-center gap-8 overflow-y-auto">
      <Logo className="h-40 w-auto" />
      <Form {...form}>
        <form onSubmit={form.handleSubmit(submit)} className="flex w-96 flex-col gap-4" noValidate>
          <TextField
            form={form}
            fieldName="identifier"
            fieldLabel="Usuário"
            placeholder="Insira seu usuário"
            autoComplete="off"
            className={cn(failure && '[&_input]:border-red-500')}
          />
          <TextField
            form={form}
            fieldName="password"
            fieldLabel="Senha"
            placeholder="Insira sua senha"
            type={showPassword ? 'text' : 'password'}
            className={cn(failure && '[&_input]:border-red-500')}
          />
          <p role="alert" className="min-h-4 text-center text-xs text-red-500">
            {failure}
          </p>
          <div className="flex items-center justify-between">
            <div className="flex items-center gap-2">
              <Switch id="show-password" checked={showPassword} onCheckedChange={setShowPassword} />
              <Label htmlFor="show-password">Mostrar senha</Label>
            </div>
            <span className="cursor-pointer text-sm text-slate-800 underline-offset-4 hover:underline">Esqueci a senha</span>
          </div>
          <Button type="submit" size="lg" className="uppercase" disabled={!identifier || !password || signingIn} aria-busy={signingIn}>
            {signingIn ? <LoaderCircle data-testid="login-spinner" className="mr-2 h-4 w-4 animate-spin" aria-hidden /> : null}
            Login
          </Button>
          <Button type="button" size="lg" variant="secondary" onClick={() => setFaceLoginOpen(true)}>
            Login por Face ID
          </Button>
        </form>
      </Form>
      <FaceDialog
        open={faceLoginOpen}
        title="Login por Face ID"
        instruction="Para logar por Face ID, aproxime seu rosto até que a borda seja verde."
        onClose={() => setFaceLoginOpen(false)}
        onFaceDetected={loginByFace}
      />
      <FaceDialog
        open={registrationOpen}
        title="Registrar foto do usuário"
        instruction="Para cadastrar uma foto, aproxime seu rosto até que a borda seja verde."
        onClose={() => setRegistrationOpen(false)}
        onFaceDetected={registerPendingFace}
      />
    </div>
  );
}
