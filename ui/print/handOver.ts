import { printShotKeyPrefix, type PrintHandOver } from '../shared/printWindow';

/// The print window's shot, read once: the record leaves web storage before
/// it is parsed, so a reload of the page finds nothing.
export function readPrintHandOver(search: string = window.location.search): PrintHandOver | null {
  try {
    const key = new URLSearchParams(search).get('key');
    if (!key || !key.startsWith(printShotKeyPrefix)) return null;
    const text = window.localStorage.getItem(key);
    if (!text) return null;
    window.localStorage.removeItem(key);
    const record = JSON.parse(text) as Partial<PrintHandOver> | null;
    if (typeof record?.fileName !== 'string' || typeof record?.path !== 'string') return null;
    return { fileName: record.fileName, path: record.path };
  } catch {
    return null;
  }
}
