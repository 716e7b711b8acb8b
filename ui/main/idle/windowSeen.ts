/// Whether the page's window is on screen: shown (the document visible) and
/// painted since, which takes two animation frames (the first frame after a
/// showing can take a second or more to reach the screen under software
/// rendering). The idle count runs only while the window is seen, so that
/// the user gets the whole delay to look at it.

export interface WindowSeen {
  isSeen(): boolean;
  dispose(): void;
}

export interface SeenSource {
  readonly visibilityState: DocumentVisibilityState;
  addEventListener(type: 'visibilitychange', listener: () => void): void;
  removeEventListener(type: 'visibilitychange', listener: () => void): void;
}

/// `onSeen` runs each time the window comes to be seen.
export function watchWindowSeen(
  onSeen: () => void,
  source: SeenSource = document,
  frame: (callback: () => void) => unknown = requestAnimationFrame,
): WindowSeen {
  let seen = false;
  // Frames asked for before a later change of visibility do not count.
  let round = 0;
  const check = () => {
    round += 1;
    if (source.visibilityState !== 'visible') {
      seen = false;
      return;
    }
    if (seen) return;
    const mine = round;
    frame(() =>
      frame(() => {
        if (mine !== round || source.visibilityState !== 'visible') return;
        seen = true;
        onSeen();
      }),
    );
  };
  source.addEventListener('visibilitychange', check);
  check();
  return {
    isSeen: () => seen,
    dispose() {
      round += 1;
      source.removeEventListener('visibilitychange', check);
    },
  };
}
