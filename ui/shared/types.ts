/// Records as the program sends them; the pages neither check nor change them.

/// One image file of the shots folder.
export interface ShotEntry {
  id: string;
  fileName: string;
  path: string;
  takenAt: string;
  modifiedMs?: number | null;
  fromCapture: boolean;
  dataUrl: string;
}

/// A rectangle in physical pixels of the virtual desktop.
export interface CaptureRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface SelectionHint {
  kind: 'screen' | 'window';
  label: string;
  rect: CaptureRect;
}

export interface CodeSignatureInfo {
  status: 'valid' | 'invalid' | 'unsigned' | 'error';
  publisher: string | null;
  issuer: string | null;
  expiresAt: string | null;
  label: string;
}
