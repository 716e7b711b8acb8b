import { useEffect, useState } from 'react';
import { getCodeSignature } from '../../shared/commandBridge';
import { getVersion } from '../../shared/host';
import type { CodeSignatureInfo } from '../../shared/types';

const signatureUnavailable: CodeSignatureInfo = {
  status: 'error',
  publisher: null,
  issuer: null,
  expiresAt: null,
  label: '確認できませんでした',
};

/// The version text and the code-signature information, each loaded once
/// when the page mounts, whatever the terms consent.
export function useAboutInfo(): { versionText: string; codeSignature: CodeSignatureInfo | null } {
  const [versionText, setVersionText] = useState('—');
  const [codeSignature, setCodeSignature] = useState<CodeSignatureInfo | null>(null);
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
  return { versionText, codeSignature };
}
