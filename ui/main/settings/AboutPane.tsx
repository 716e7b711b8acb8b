import type { CodeSignatureInfo } from '../../shared/types';

export interface AboutPaneProps {
  versionText: string;
  codeSignature: CodeSignatureInfo | null;
  certificateError: string | null;
  onShowCertificate: () => void;
  shotsDirPath: string | null;
  updateNote: string | null;
  onOpenShotsFolder: () => void;
  onOpenWebsite: () => void;
}

/// Product, version, code signature, shots folder and the update note.
export function AboutPane(props: AboutPaneProps) {
  const { codeSignature: info, certificateError } = props;
  const valid = info?.status === 'valid';
  const details = valid && (info.issuer !== null || info.publisher !== null || info.expiresAt !== null);

  return (
    <>
      <div className="settings-status">
        <div className="settings-status-row">
          <span className="settings-status-caption">アプリ</span>
          <span>brisvane Screenshot</span>
        </div>
        <div className="settings-status-row">
          <span className="settings-status-caption">バージョン</span>
          <span className="settings-version">{props.versionText}</span>
        </div>
        <div className="settings-status-row">
          <span className="settings-status-caption">コード署名</span>
          <span className={valid ? 'settings-status-value is-ok' : 'settings-status-value is-warn'}>
            {info ? info.label : '確認中…'}
          </span>
        </div>
        {details && (
          <div className="settings-signature-detail">
            {info.issuer !== null && <div>{info.issuer}によって署名されています。</div>}
            {info.publisher !== null && (
              <div>
                署名者：
                <button
                  type="button"
                  className="settings-signature-publisher"
                  title="クリックして Windows の証明書情報を表示"
                  onClick={props.onShowCertificate}
                >
                  {info.publisher}
                </button>
              </div>
            )}
            {info.expiresAt !== null && <div>有効期限：{info.expiresAt}</div>}
          </div>
        )}
        {certificateError !== null && (
          <p className="settings-signature-error" role="status">
            {certificateError}
          </p>
        )}
        <div className="settings-status-row">
          <span className="settings-status-caption">保存先</span>
          <span className="settings-path">{props.shotsDirPath ?? '読み込み中…'}</span>
        </div>
      </div>
      <div className="gate-actions settings-actions">
        <button type="button" className="gate-secondary" onClick={props.onOpenShotsFolder}>
          保存フォルダを開く
        </button>
        <button type="button" className="gate-secondary" onClick={props.onOpenWebsite}>
          brisvane を開く
        </button>
      </div>
      {props.updateNote !== null && (
        <p className="settings-note" role="status">
          {props.updateNote}
        </p>
      )}
    </>
  );
}
