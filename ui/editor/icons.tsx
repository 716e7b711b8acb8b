import type { IconName } from './actions';

/// Line pictograms of 24 x 24 units for the editor's buttons.
const shapes: Record<IconName, React.ReactNode> = {
  hand: (
    <path d="M8 12V6.5a1.5 1.5 0 0 1 3 0V11m0-5.5a1.5 1.5 0 0 1 3 0V11m0-4a1.5 1.5 0 0 1 3 0v6.5A6.5 6.5 0 0 1 10.5 20h-.8a5 5 0 0 1-4-2L3.6 15a1.6 1.6 0 0 1 2.5-2L8 15" />
  ),
  arrow: <path d="M5 19 19 5m0 0h-8m8 0v8" />,
  frame: <rect x="4" y="5" width="16" height="14" rx="3" />,
  box: <rect x="4" y="5" width="16" height="14" fill="currentColor" />,
  polyline: (
    <>
      <path d="M4 18 10 8l5 7 5-9" />
      <circle cx="4" cy="18" r="1.6" fill="currentColor" />
      <circle cx="20" cy="6" r="1.6" fill="currentColor" />
    </>
  ),
  curve: <path d="M4 17c3-9 6-9 8-3s5 6 8-5" />,
  text: <path d="M5 6h14M12 6v13M9 19h6" />,
  blur: (
    <>
      <rect x="4" y="5" width="16" height="14" rx="2" />
      <path d="M8 9h2m2 0h2m-6 3h2m2 0h2m-6 3h2m2 0h2" strokeDasharray="1 1.5" />
    </>
  ),
  undo: <path d="M9 7 4 12l5 5M4 12h11a5 5 0 0 1 0 10h-2" />,
  redo: <path d="m15 7 5 5-5 5m5-5H9a5 5 0 0 0 0 10h2" />,
  printer: (
    <>
      <path d="M7 9V4h10v5M7 17H5a1 1 0 0 1-1-1v-6a1 1 0 0 1 1-1h14a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1h-2" />
      <rect x="7" y="14" width="10" height="6" />
    </>
  ),
  disk: (
    <>
      <path d="M5 4h11l3 3v12a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1Z" />
      <path d="M8 4v5h7V4M8 20v-6h8v6" />
    </>
  ),
  cross: <path d="M6 6l12 12M18 6 6 18" />,
};

export function EditorIcon({ name, large = false }: { name: IconName; large?: boolean }) {
  return (
    <span className={large ? 'editor-btn-icon editor-btn-icon--lg' : 'editor-btn-icon'} aria-hidden="true">
      <svg viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round">
        {shapes[name]}
      </svg>
    </span>
  );
}
