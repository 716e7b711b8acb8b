export interface OtherSettingsPaneProps {
  includeGalleryInCapture: boolean;
  onIncludeGalleryChange: (value: boolean) => void;
  clearing: boolean;
  onClearAllShots: () => void;
}

/// The include-gallery option and the deletion of every shot.
export function OtherSettingsPane(props: OtherSettingsPaneProps) {
  return (
    <>
      <label className="settings-capture-option">
        <input
          type="checkbox"
          checked={props.includeGalleryInCapture}
          onChange={(event) => props.onIncludeGalleryChange(event.currentTarget.checked)}
        />
        <span className="settings-option-text">
          <span className="settings-option-title">撮影時にギャラリーも写るようにする</span>
          <span className="settings-option-note">オンにすると、撮影範囲にこのアプリの画面を含められます。</span>
        </span>
      </label>
      <div className="settings-clear-option">
        <span className="settings-option-text">
          <span className="settings-option-title">ギャラリーの画像をすべて削除する</span>
          <span className="settings-option-note">
            保存フォルダの画像をまとめて削除し、ギャラリーを空にします。元に戻せません。
          </span>
        </span>
        <button
          type="button"
          className="settings-clear-button"
          disabled={props.clearing}
          onClick={props.onClearAllShots}
        >
          {props.clearing ? '削除中…' : 'すべて削除'}
        </button>
      </div>
    </>
  );
}
