import { editorShotKey } from '../shared/editorWindow';
import type { ShotEntry } from '../shared/types';

/// The shot the opener left in web storage, or null when there is none or
/// it cannot be read; its fields are used as they are.
export function readHandedOverShot(): ShotEntry | null {
  try {
    const text = window.localStorage.getItem(editorShotKey);
    if (!text) return null;
    return JSON.parse(text) as ShotEntry;
  } catch {
    return null;
  }
}
