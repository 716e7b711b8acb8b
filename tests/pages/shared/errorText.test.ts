import { describe, expect, it } from 'vitest';
import { failureText, pageError } from '../../../ui/shared/errorText';

describe('failure texts', () => {
  it.each([
    ['an error raised in the page', new Error('QuotaExceededError'), false, 'QuotaExceededError'],
    ["the program's text", '削除に失敗しました: busy', false, '固定'],
    ["the program's text where the command's own text shows", '1 件の画像を削除できませんでした', true, '1 件の画像を削除できませんでした'],
    ['an empty text where the command text shows', '', true, '固定'],
    ['something else', { code: 5 }, true, '固定'],
  ])('%s', (_what, failure, showCommandText, expected) => {
    expect(failureText(failure, '固定', showCommandText)).toBe(expected);
  });

  it("turns the program's text into an error with the fixed text and keeps the page's own", () => {
    const own = new Error('own');
    expect(pageError(own, '固定')).toBe(own);
    expect(pageError('window label already exists', '固定')).toEqual(new Error('固定'));
  });
});
