import { useEffect, useState } from 'react';
import { getCodeSignature, showCodeSignatureCertificate } from '../../shared/commandBridge';
import { failureText } from '../../shared/errorText';
import { getVersion } from '../../shared/host';
import type { CodeSignatureInfo } from '../../shared/types';

export const certificateFailedText = '証明書情報を開けませんでした';

const signatureUnavailable: CodeSignatureInfo = {
  status: 'error',
  publisher: null,
  issuer: null,
  expiresAt: null,
  label: '確認できませんでした',
};

export interface AboutInfo {
  versionText: string;
  codeSignature: CodeSignatureInfo | null;
  /// The last failure to show the certificate; held by the page, so it stays
  /// while the user visits another tab, until the next attempt.
  certificateError: string | null;
  showCertificate: () => Promise<void>;
}

/// The version text and the code-signature information, each loaded once
/// when the page mounts, whatever the terms consent.
export function useAboutInfo(): AboutInfo {
  const [versionText, setVersionText] = useState('—');
  const [codeSignature, setCodeSignature] = useState<CodeSignatureInfo | null>(null);
  const [certificateError, setCertificateError] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    getVersion().then(
      (version) => live && setVersionText(version),
      () => {},
    );
    getCodeSignature().then(
      (info) => live && setCodeSignature(info),
      () => live && setCodeSignature(signatureUnavailable),
    );
    return () => {
      live = false;
    };
  }, []);

  const showCertificate = async () => {
    setCertificateError(null);
    try {
      await showCodeSignatureCertificate();
    } catch (error) {
      setCertificateError(failureText(error, certificateFailedText));
    }
  };

  return { versionText, codeSignature, certificateError, showCertificate };
}
