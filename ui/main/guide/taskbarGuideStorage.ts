import { readStorage, writeStorage } from '../../shared/webStorage';

export const taskbarGuideDoneKey = 'brisvane-screenshot-taskbar-guide-v11-done';

export function isTaskbarGuideDone(): boolean {
  return readStorage(taskbarGuideDoneKey) === '1';
}

export function markTaskbarGuideDone(): void {
  writeStorage(taskbarGuideDoneKey, '1');
}
