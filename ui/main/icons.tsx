/// Line icons drawn in the current text colour.

const common = {
  viewBox: '0 0 24 24',
  fill: 'none',
  stroke: 'currentColor',
  strokeWidth: 2,
  strokeLinecap: 'round' as const,
  strokeLinejoin: 'round' as const,
  'aria-hidden': true,
  focusable: false,
};

export const FolderIcon = () => (
  <svg {...common}>
    <path d="M3 6.5A1.5 1.5 0 0 1 4.5 5h4.2l2 2.2h8.8A1.5 1.5 0 0 1 21 8.7v9.8a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z" />
  </svg>
);

export const CameraIcon = () => (
  <svg {...common}>
    <path d="M2.5 8.2A2 2 0 0 1 4.5 6.2h2.8l1.7-2.5h6l1.7 2.5h2.8a2 2 0 0 1 2 2v10.1a2 2 0 0 1-2 2h-15a2 2 0 0 1-2-2z" />
    <circle cx="12" cy="13.2" r="4" />
  </svg>
);

export const PencilIcon = () => (
  <svg {...common}>
    <path d="M4 20l1-4.2L15.8 5a2 2 0 0 1 2.8 0l.4.4a2 2 0 0 1 0 2.8L8.2 19z" />
    <path d="M14 6.8l3.2 3.2" />
  </svg>
);

export const GearIcon = () => (
  <svg {...common}>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 2.8v2.4M12 18.8v2.4M2.8 12h2.4M18.8 12h2.4M5.5 5.5l1.7 1.7M16.8 16.8l1.7 1.7M5.5 18.5l1.7-1.7M16.8 7.2l1.7-1.7" />
    <circle cx="12" cy="12" r="6.2" />
  </svg>
);

export const CrossIcon = () => (
  <svg {...common}>
    <path d="M6 6l12 12M18 6L6 18" />
  </svg>
);
