import { readStorage, writeStorage } from '../shared/webStorage';

/// The version of the terms the user must have accepted; a new version voids
/// every earlier consent.
export const termsConsentVersion = '2026-09-02';
export const termsConsentKey = 'brisvane-terms-consent';

export function hasTermsConsent(): boolean {
  return readStorage(termsConsentKey) === termsConsentVersion;
}

export function storeTermsConsent(): void {
  writeStorage(termsConsentKey, termsConsentVersion);
}
