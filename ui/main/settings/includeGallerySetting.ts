import { readStorage, writeStorage } from '../../shared/webStorage';

export const includeGallerySettingKey = 'screenshot.include-gallery-in-capture';

/// Only the exact text "true" turns the option on.
export function readIncludeGallerySetting(): boolean {
  return readStorage(includeGallerySettingKey) === 'true';
}

export function storeIncludeGallerySetting(value: boolean): void {
  writeStorage(includeGallerySettingKey, value ? 'true' : 'false');
}
