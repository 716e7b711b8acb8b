import { LogicalPosition, LogicalSize, type PhysicalPosition, type PhysicalSize } from '../../shared/host';

/// The window operations the guide uses.
export interface GuideWindowApi {
  outerPosition(): Promise<PhysicalPosition>;
  outerSize(): Promise<PhysicalSize>;
  setMinSize(size: LogicalSize | PhysicalSize | null): Promise<void>;
  setSize(size: LogicalSize | PhysicalSize): Promise<void>;
  setPosition(position: LogicalPosition | PhysicalPosition): Promise<void>;
  setAlwaysOnTop(value: boolean): Promise<void>;
  setOpacity(opacity: number): Promise<void>;
  show(): Promise<void>;
  unminimize(): Promise<void>;
  setFocus(): Promise<void>;
}

export interface RememberedGeometry {
  position: PhysicalPosition;
  size: PhysicalSize;
}

export const guideMinSize = new LogicalSize(500, 520);
export const mainMinSize = new LogicalSize(640, 520);

export function guideStepSize(step: number): LogicalSize {
  return new LogicalSize(520, step === 3 ? 720 : 620);
}

/// Turns the window into the small panel at the top-left, always on top.
/// Answers the geometry to put back (the one given, or the one read now);
/// null when it cannot be read, and then the window is left alone. The first
/// failing step ends the sequence.
export async function enterGuideWindow(
  win: GuideWindowApi,
  remembered: RememberedGeometry | null,
): Promise<RememberedGeometry | null> {
  let geometry = remembered;
  if (!geometry) {
    try {
      const [position, size] = await Promise.all([win.outerPosition(), win.outerSize()]);
      geometry = { position, size };
    } catch {
      return null;
    }
  }
  try {
    await win.setMinSize(guideMinSize);
    await win.setSize(guideStepSize(1));
    await win.setPosition(new LogicalPosition(0, 0));
    await win.setAlwaysOnTop(true);
    await win.show();
    await win.unminimize();
    await win.setFocus();
  } catch {
    // The rest of the sequence is skipped.
  }
  return geometry;
}

/// Puts the window back as it was. The minimum size comes last, once
/// `resized` has settled: set while the window still has the panel's size,
/// the window manager grows the panel to it at once, and GTK then asks
/// again for that grown size in place of the one put back. Every failure is
/// ignored.
export async function leaveGuideWindow(
  win: GuideWindowApi,
  remembered: RememberedGeometry | null,
  resized: Promise<void> = Promise.resolve(),
): Promise<void> {
  await win.setAlwaysOnTop(false).catch(() => {});
  if (!remembered) return;
  await win.setSize(remembered.size).catch(() => {});
  await win.setPosition(remembered.position).catch(() => {});
  await resized;
  await win.setMinSize(mainMinSize).catch(() => {});
}

/// How the page follows the window put back.
export interface GuideLeaving {
  /// Resolves once the page has its new size (or gave up waiting for it).
  resized: Promise<void>;
  /// Puts the main interface in place of the guide, synchronously.
  showInterface(): void;
  /// Resolves once the page has painted since.
  painted(): Promise<void>;
}

/// Closes the guide: the window goes out of sight where a compositing
/// manager blends it, goes back to its remembered place and size, the
/// interface replaces the guide there, and the window is seen again once
/// that has painted; so no frame shows the guide, or an empty window, away
/// from the guide's place. Without a remembered geometry the interface just
/// replaces the guide. Every window failure is ignored.
export async function closeGuideWindow(
  win: GuideWindowApi,
  remembered: RememberedGeometry | null,
  leaving: GuideLeaving,
): Promise<void> {
  if (!remembered) {
    await leaveGuideWindow(win, null);
    leaving.showInterface();
    return;
  }
  await win.setOpacity(0).catch(() => {});
  try {
    await leaveGuideWindow(win, remembered, leaving.resized);
    leaving.showInterface();
    await leaving.painted();
  } finally {
    await win.setOpacity(1).catch(() => {});
  }
}
