/// The line tool's help panel with its animated demonstration.

const steps = [
  '最初にクリックして始点を決めます。',
  '次にクリックした位置まで直線が引けます。',
  '更にクリックした位置まで直線が引けます。',
  'ダブルクリックで最終地点となります。',
];

const segments = [
  [12, 44, 46, 12],
  [46, 12, 78, 40],
  [78, 40, 108, 14],
];
const dots = [
  [12, 44],
  [46, 12],
  [78, 40],
  [108, 14],
];

export function PolylineGuide() {
  return (
    <div className="editor-line-guide" role="note" aria-label="線の操作方法">
      <svg className="editor-line-guide-demo" viewBox="0 0 120 56" aria-hidden="true">
        {segments.map(([x1, y1, x2, y2], i) => (
          <line
            key={i}
            className={`editor-line-guide-seg editor-line-guide-seg--${i + 1}`}
            x1={x1}
            y1={y1}
            x2={x2}
            y2={y2}
            pathLength={1}
            stroke="#e53935"
            strokeWidth={3}
            strokeLinecap="round"
          />
        ))}
        {dots.map(([cx, cy], i) => (
          <circle
            key={i}
            className={`editor-line-guide-dot editor-line-guide-dot--${i + 1}`}
            cx={cx}
            cy={cy}
            r={4}
            fill="#ffffff"
            stroke="#e53935"
            strokeWidth={2}
          />
        ))}
        <circle className="editor-line-guide-ring" cx={108} cy={14} r={4} fill="none" stroke="#e53935" strokeWidth={2} />
      </svg>
      <ol className="editor-line-guide-steps">
        {steps.map((text, i) => (
          <li key={i} className={`editor-line-guide-step editor-line-guide-step--${i + 1}`}>
            <span className="editor-line-guide-num">{i + 1}</span>
            <span>{text}</span>
          </li>
        ))}
      </ol>
    </div>
  );
}
