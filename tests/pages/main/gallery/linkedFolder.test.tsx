import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { answeredCard, replaceCard, upsertShot } from '../../../../ui/main/gallery/galleryState';
import { MainApp } from '../../../../ui/main/MainApp';
import { sortShots } from '../../../../ui/shared/commandBridge';
import type { ShotEntry } from '../../../../ui/shared/types';
import { installFakeHost, settle, type FakeHost } from '../../support/fakeHost';
import { step, storeReturningUser } from '../../support/mainPage';

// The listing names the shots folder as configured; a save or a rename
// answers with the file's canonical path, which differs where the Pictures or
// the home folder is a link.
const listed = '/home/u/Pictures/brisvane Screenshot';
const folders = [
  ['no link', listed],
  ['Pictures a link', '/mnt/photos/brisvane Screenshot'],
  ['home a link', '/data/home/u/Pictures/brisvane Screenshot'],
] as const;

const entry = (dir: string, fileName: string, modifiedMs: number, extra: Partial<ShotEntry> = {}): ShotEntry => ({
  id: fileName.slice(0, fileName.lastIndexOf('.')),
  fileName,
  path: `${dir}/${fileName}`,
  takenAt: '',
  modifiedMs,
  fromCapture: false,
  dataUrl: '',
  ...extra,
});

const a = entry(listed, 'a.png', 10);
const b = entry(listed, 'b.png', 20);

/// Where a card's path, which selection and badge hold, lands in the next listing.
const foundIn = (listing: ShotEntry[], path: string) => listing.find((shot) => shot.path === path)?.fileName ?? null;
const paths = (list: ShotEntry[]) => list.map((shot) => shot.path);

describe.each(folders)('with %s', (_what, canonical) => {
  it('a save on a listed card: one card for the file, which the next listing finds', () => {
    const record = entry(canonical, 'a.png', 30, { dataUrl: 'data:image/png;base64,NEW' });
    const card = answeredCard('saved', a, record);
    const shots = replaceCard([a, b], a.path, card);
    expect(paths(shots)).toEqual([b.path, a.path]);
    expect(shots[1]).toEqual({ ...record, path: a.path });
    expect(foundIn([a, b], card.path)).toBe('a.png');
  });

  it('a rename of a listed card: one card under the new name, which the next listing finds', () => {
    const record = entry(canonical, 'z.png', 10);
    const card = answeredCard('renamed', a, record);
    const shots = replaceCard([a, b], a.path, card);
    expect(paths(shots)).toEqual([`${listed}/z.png`, b.path]);
    expect(shots[0]).toEqual({ ...record, path: `${listed}/z.png` });
    expect(foundIn([entry(listed, 'z.png', 10), b], card.path)).toBe('z.png');
  });

  it('a save on a card that links to another shot keeps the link\'s card and leaves a same-named file alone', () => {
    // x.png links to sub/a.png; a.png beside it is another file.
    const x = entry(listed, 'x.png', 5);
    const record = entry(`${canonical}/sub`, 'a.png', 30);
    const shots = replaceCard([x, a, b], x.path, answeredCard('saved', x, record));
    expect(shots.map((shot) => [shot.fileName, shot.path, shot.modifiedMs])).toEqual([
      ['a.png', a.path, 10],
      ['b.png', b.path, 20],
      ['x.png', x.path, 30],
    ]);
  });
});

describe('a record whose card is not known', () => {
  it('is told apart by its path only: a same-named file elsewhere is not taken', () => {
    const elsewhere = entry('/mnt/other', 'a.png', 30);
    expect(answeredCard('saved', null, elsewhere)).toBe(elsewhere);
    expect(paths(upsertShot([a, b], elsewhere))).toEqual([a.path, b.path, elsewhere.path]);
  });

  it('takes the place of the card with its path', () => {
    const saved = entry(listed, 'a.png', 30);
    expect(paths(upsertShot([a, b], answeredCard('saved', null, saved)))).toEqual([b.path, a.path]);
  });
});

describe('the gallery with Pictures a link', () => {
  const canonical = folders[1][1];
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  let host: FakeHost;
  let folder: ShotEntry[];
  // A listing waits for `release` while `held`.
  let held: boolean;
  let release: () => void;

  beforeEach(() => {
    host = installFakeHost('main');
    folder = [entry(listed, 'a.png', 10), entry(listed, 'b.png', 20)];
    held = false;
    release = () => {};
    host.on('list_shots', () => (held ? new Promise((resolve) => (release = () => resolve(folder))) : folder));
    host.on('plugin:window|get_all_windows', () => ['main']);
    // The program delivers an event to every window, the sender's included.
    host.on('plugin:event|emit', ({ event, payload }) => host.emit(String(event), payload));
    storeReturningUser();
  });

  async function mount() {
    const { container } = render(<MainApp />);
    await act(() => settle());
    const cards = () =>
      [...container.querySelectorAll<HTMLElement>('.shot-card')].map((card) => [
        card.querySelector('.shot-name')?.textContent,
        card.dataset.shotPath,
      ]);
    const look = (name: string) => {
      const card = container.querySelector<HTMLElement>(`.shot-card[data-shot-path="${listed}/${name}"]`);
      return [card?.className ?? null, card?.querySelector('.shot-badge')?.textContent ?? null];
    };
    const menu = async (name: string, item: string) => {
      await step(() => fireEvent.contextMenu(container.querySelector(`[data-shot-path="${listed}/${name}"]`)!));
      await step(() => fireEvent.click(screen.getByRole('menuitem', { name: item })));
    };
    return { cards, look, menu };
  }
  const files = () => sortShots(folder).map((shot) => [shot.fileName, shot.path]);
  const marked = (badge: string) => ['shot-card is-latest-capture is-selected', badge];

  it('an edited save keeps one card for the file, selected and badged, before and after the listing', async () => {
    const { cards, look, menu } = await mount();
    expect(cards()).toEqual(files());
    await menu('a.png', '画像を編集');
    // The program answers the save with the canonical path.
    folder = [entry(listed, 'a.png', 30), folder[1]];
    held = true;
    await step(() => host.emit('editor-saved', entry(canonical, 'a.png', 30)));
    expect(cards()).toEqual(files());
    expect(look('a.png')).toEqual(marked('編集しました'));
    await act(async () => {
      release();
      await frame();
      await frame();
      await settle();
    });
    expect(host.callsOf('list_shots')).toHaveLength(2);
    expect(cards()).toEqual(files());
    expect(look('a.png')).toEqual(marked('編集しました'));
  });

  it('a save lands on the card last sent to the editor', async () => {
    const { cards, look, menu } = await mount();
    await menu('a.png', '画像を編集');
    await menu('b.png', '画像を編集');
    folder = [folder[0], entry(listed, 'b.png', 30)];
    await step(() => host.emit('editor-saved', entry(canonical, 'b.png', 30)));
    expect(cards()).toEqual(files());
    expect(look('b.png')).toEqual(marked('編集しました'));
    expect(look('a.png')).toEqual(['shot-card is-other', null]);
  });

  it('a rename keeps one card for the file, its badge and its selection moving with it and staying after the listing', async () => {
    const { cards, look, menu } = await mount();
    await step(() => host.emit('shot-captured', folder[0]));
    expect(look('a.png')).toEqual(marked('撮影しました'));
    // The program answers the rename with the canonical path.
    host.on('rename_shot', () => {
      folder = folder.map((shot) => (shot.fileName === 'a.png' ? entry(listed, 'z.png', 10) : shot));
      return entry(canonical, 'z.png', 10);
    });
    await menu('a.png', '名前の変更');
    await step(() => fireEvent.change(screen.getByRole('textbox'), { target: { value: 'z' } }));
    await step(() => fireEvent.click(screen.getByRole('button', { name: '変更する' })));
    expect(host.callsOf('rename_shot')).toEqual([{ path: `${listed}/a.png`, newStem: 'z' }]);
    expect(cards()).toEqual(files());
    expect(look('z.png')).toEqual(marked('撮影しました'));

    // An editor closed without a save lists the folder again.
    await step(() => host.emit('editor-closed'));
    expect(host.callsOf('list_shots')).toHaveLength(2);
    expect(cards()).toEqual(files());
    expect(look('z.png')).toEqual(marked('撮影しました'));
  });
});
