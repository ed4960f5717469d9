import { useEffect } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { StepFrame } from '@/wizard/StepFrame';
import { ConsultationDetails } from './ConsultationDetails';
import { useBarcodeLookup } from './useBarcodeLookup';

// The reader stays on while the details are shown, so a new code replaces the record in place.
export function ConsultationScreen() {
  const { qrCodeData, QRCodeStep, failedCode, looking, retry } = useBarcodeLookup();
  const navigate = useNavigate();
  const { pathname } = useLocation();

  useEffect(() => {
    if (qrCodeData && !pathname.endsWith('/step-2')) navigate('step-2');
    // Only a newly found record moves on; the address alone does not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [qrCodeData]);

  return (
    <>
      {failedCode ? <ServerUnreachable detail={`O código ${failedCode} não pôde ser consultado.`} busy={looking} onRetry={retry} /> : null}
      <StepFrame>
        <QRCodeStep />
        <ConsultationDetails data={qrCodeData} />
      </StepFrame>
    </>
  );
}

export default ConsultationScreen;
