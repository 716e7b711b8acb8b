import { describe, expect, it } from 'vitest';
import {
  canCloseGuide,
  guideReducer,
  initialGuideState,
  taskbarSettingsFailedText,
  type GuideAction,
  type GuideState,
} from '../../../ui/main/guide/guideSteps';
import {
  closeGuideWindow,
  enterGuideWindow,
  leaveGuideWindow,
  type GuideWindowApi,
} from '../../../ui/main/guide/guideWindow';
import { PhysicalPosition, PhysicalSize } from '../../../ui/shared/host';

const play = (actions: GuideAction[], from: GuideState = initialGuideState) => actions.reduce(guideReducer, from);

describe('guide steps', () => {
  it.each<[string, GuideAction[], Partial<GuideState>]>([
    ['next on step 1 does nothing before the settings were tried', [{ type: 'next' }], { step: 1 }],
    ['opening the settings goes to step 2', [{ type: 'opening' }, { type: 'opened' }], { step: 2, message: null }],
    ['a failed opening stays on step 1 with the message', [{ type: 'opening' }, { type: 'openFailed' }],
      { step: 1, message: taskbarSettingsFailedText }],
    ['after a failed opening the user may go on, leaving the message behind',
      [{ type: 'openFailed' }, { type: 'next' }], { step: 2, message: null }],
    ['the message does not come back on step 3 or back on step 1',
      [{ type: 'openFailed' }, { type: 'next' }, { type: 'next' }, { type: 'back' }, { type: 'back' }], { step: 1, message: null }],
    ['the next attempt clears the message', [{ type: 'openFailed' }, { type: 'opening' }], { message: null }],
    ['step 2 goes to 3 and back', [{ type: 'opened' }, { type: 'next' }, { type: 'back' }], { step: 2 }],
    ['the choice survives going back', [{ type: 'opened' }, { type: 'next' }, { type: 'choose', choice: 'hide' }, { type: 'back' }, { type: 'next' }],
      { step: 3, choice: 'hide' }],
    ['back on step 1 stays', [{ type: 'back' }], { step: 1 }],
  ])('%s', (_name, actions, expected) => {
    expect(play(actions)).toMatchObject(expected);
  });

  it('closes only on step 3 with a choice', () => {
    expect(canCloseGuide({ step: 3, choice: null, message: null })).toBe(false);
    expect(canCloseGuide({ step: 2, choice: 'show', message: null })).toBe(false);
    expect(canCloseGuide({ step: 3, choice: 'show', message: null })).toBe(true);
  });
});

/// A window that records its operations; `failing` names one that rejects.
function fakeWindow(failing?: string) {
  const calls: string[] = [];
  const op =
    (name: string, answer?: unknown) =>
    async (...args: unknown[]) => {
      calls.push(`${name}${args.length ? ' ' + JSON.stringify(args[0]) : ''}`);
      if (name === failing) throw new Error(name);
      return answer;
    };
  const win = {
    outerPosition: op('outerPosition', new PhysicalPosition(1100, 380)),
    outerSize: op('outerSize', new PhysicalSize(760, 620)),
    setMinSize: op('setMinSize'),
    setSize: op('setSize'),
    setPosition: op('setPosition'),
    setAlwaysOnTop: op('setAlwaysOnTop'),
    setOpacity: op('setOpacity'),
    show: op('show'),
    unminimize: op('unminimize'),
    setFocus: op('setFocus'),
  } as unknown as GuideWindowApi;
  return { win, calls };
}

describe('guide window', () => {
  it('remembers the geometry, then becomes the small panel at the top-left on top', async () => {
    const { win, calls } = fakeWindow();
    const remembered = await enterGuideWindow(win, null);
    expect(remembered).toEqual({ position: new PhysicalPosition(1100, 380), size: new PhysicalSize(760, 620) });
    expect(calls.slice(2)).toEqual([
      'setMinSize {"width":500,"height":520,"type":"Logical"}',
      'setSize {"width":520,"height":620,"type":"Logical"}',
      'setPosition {"x":0,"y":0,"type":"Logical"}',
      'setAlwaysOnTop true',
      'show',
      'unminimize',
      'setFocus',
    ]);
  });

  it('leaves the window alone when its geometry cannot be read', async () => {
    const { win, calls } = fakeWindow('outerSize');
    expect(await enterGuideWindow(win, null)).toBeNull();
    expect(calls.filter((c) => !c.startsWith('outer'))).toEqual([]);
  });

  it('skips the rest of the sequence after the first failure', async () => {
    const { win, calls } = fakeWindow('setPosition');
    expect(await enterGuideWindow(win, null)).not.toBeNull();
    expect(calls.at(-1)).toBe('setPosition {"x":0,"y":0,"type":"Logical"}');
  });

  it('puts the remembered geometry back, the minimum size last, ignoring failures', async () => {
    const { win, calls } = fakeWindow('setSize');
    await leaveGuideWindow(win, { position: new PhysicalPosition(1100, 380), size: new PhysicalSize(760, 620) });
    // A minimum of 640 set first would widen the panel where it stands.
    expect(calls).toEqual([
      'setAlwaysOnTop false',
      'setSize {"width":760,"height":620,"type":"Physical"}',
      'setPosition {"x":1100,"y":380,"type":"Physical"}',
      'setMinSize {"width":640,"height":520,"type":"Logical"}',
    ]);
  });

  it('only turns always-on-top off when nothing is remembered', async () => {
    const { win, calls } = fakeWindow();
    await leaveGuideWindow(win, null);
    expect(calls).toEqual(['setAlwaysOnTop false']);
  });

  // The page's side of the close, recorded among the window's operations.
  function leaving(calls: string[], resized: Promise<void> = Promise.resolve()) {
    return {
      resized: resized.then(() => void calls.push('resized')),
      showInterface: () => void calls.push('interface'),
      painted: async () => void calls.push('painted'),
    };
  }

  it('closing: out of sight, put back, the interface only at the new size, seen again once painted', async () => {
    const remembered = { position: new PhysicalPosition(1100, 380), size: new PhysicalSize(760, 620) };
    for (const failing of [undefined, 'setSize', 'setOpacity']) {
      const { win, calls } = fakeWindow(failing);
      let arrive!: () => void;
      const closed = closeGuideWindow(win, remembered, leaving(calls, new Promise((r) => (arrive = r))));
      await new Promise((r) => setTimeout(r, 0));
      // Nothing replaces the guide before the page has its new size.
      expect(calls).not.toContain('interface');
      arrive();
      await closed;
      expect(calls, `failing ${failing}`).toEqual([
        'setOpacity 0',
        'setAlwaysOnTop false',
        'setSize {"width":760,"height":620,"type":"Physical"}',
        'setPosition {"x":1100,"y":380,"type":"Physical"}',
        'resized',
        'setMinSize {"width":640,"height":520,"type":"Logical"}',
        'interface',
        'painted',
        'setOpacity 1',
      ]);
    }
  });

  it('closing makes the window seen again even when the interface fails to show', async () => {
    const { win, calls } = fakeWindow();
    const remembered = { position: new PhysicalPosition(1100, 380), size: new PhysicalSize(760, 620) };
    const broken = {
      ...leaving(calls),
      showInterface: () => {
        throw new Error('render');
      },
    };
    await expect(closeGuideWindow(win, remembered, broken)).rejects.toThrow('render');
    expect(calls.at(-1)).toBe('setOpacity 1');
  });

  it('closing without a remembered geometry only replaces the guide', async () => {
    const { win, calls } = fakeWindow();
    await closeGuideWindow(win, null, leaving(calls));
    expect(calls.filter((c) => c !== 'resized')).toEqual(['setAlwaysOnTop false', 'interface']);
  });
});
