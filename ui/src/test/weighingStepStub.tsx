// The scale's step reduced to what its owners use: an accepted weighing of three readings and the
// continue button the owner labels and holds.
export const STUB_READINGS = [4.4, 4.2, 4.3];

type StubProps = {
  continueLabel?: string;
  continueDisabled?: boolean;
  handleContinue: () => void;
  onSuccess: (readings: number[]) => void;
};

export function WeighingStep({ continueLabel, continueDisabled, handleContinue, onSuccess }: StubProps) {
  return (
    <>
      <button type="button" onClick={() => onSuccess([...STUB_READINGS])}>
        pesar
      </button>
      <button type="button" disabled={continueDisabled} onClick={handleContinue}>
        {continueLabel}
      </button>
    </>
  );
}
