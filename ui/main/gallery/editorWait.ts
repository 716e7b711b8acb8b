/// After a save the editor closes its window; the gallery waits for it to be
/// gone, a bounded while, before it brings the main window forward again.

export const editorGoneTries = 30;
export const editorGoneIntervalMs = 50;

export async function waitUntilGone(
  exists: () => Promise<boolean>,
  sleep: (ms: number) => Promise<void> = (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
): Promise<void> {
  for (let i = 0; i < editorGoneTries; i++) {
    if (!(await exists().catch(() => false))) return;
    await sleep(editorGoneIntervalMs);
  }
}
