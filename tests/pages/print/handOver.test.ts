import { describe, expect, it } from 'vitest';
import { readPrintHandOver } from '../../../ui/print/handOver';

const key = 'bv-print-shot:0b7f3a52-6a0e-4c57-9a55-5a7c2f1f9d10';
const search = '?key=' + encodeURIComponent(key);

describe('readPrintHandOver', () => {
  it('reads the record once and removes it at the first read', () => {
    window.localStorage.setItem(key, JSON.stringify({ fileName: 'a.png', path: '/p/a.png' }));
    expect(readPrintHandOver(search)).toEqual({ fileName: 'a.png', path: '/p/a.png' });
    expect(window.localStorage.getItem(key)).toBeNull();
    expect(readPrintHandOver(search)).toBeNull();
  });

  it('leaves storage untouched for a missing key or one without the prefix', () => {
    window.localStorage.setItem('bv-editor-shot', '{"fileName":"a.png","path":"/p"}');
    expect(readPrintHandOver('?key=bv-editor-shot')).toBeNull();
    expect(readPrintHandOver('')).toBeNull();
    expect(window.localStorage.getItem('bv-editor-shot')).not.toBeNull();
  });

  it.each([['not json'], ['{"fileName":1,"path":"/p"}'], ['{"fileName":"a.png"}'], ['null']])(
    'removes a malformed record %s and answers none',
    (text) => {
      window.localStorage.setItem(key, text);
      expect(readPrintHandOver(search)).toBeNull();
      expect(window.localStorage.getItem(key)).toBeNull();
    },
  );
});
