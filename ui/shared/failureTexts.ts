/// The fixed texts the pages show when an action fails (see `failureText`).

export const failureTexts = {
  galleryLoad: 'ギャラリーの読み込みに失敗しました',
  shotOpen: 'ファイルを開けませんでした',
  editorOpen: '編集ウィンドウを開けませんでした',
  printOpen: '印刷プレビューを開けませんでした',
  copy: 'クリップボードにコピーできませんでした',
  folderOpen: '保存フォルダを開けませんでした',
  rename: '名前の変更に失敗しました',
  delete: '削除に失敗しました',
  drag: 'ドラッグを開始できませんでした',
  import: 'ファイルの取り込みに失敗しました',
  captureStart: '撮影モードを開始できませんでした',
} as const;
