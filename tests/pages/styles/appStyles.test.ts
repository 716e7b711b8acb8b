import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

const sheet = readFileSync(resolve(process.cwd(), 'ui/shared/styles/app.css'), 'utf8');

afterEach(() => {
  document.head.innerHTML = '';
  document.body.innerHTML = '';
});

/// Specificity of a simple selector as (ids, classes and pseudo-classes, types).
function specificity(selector: string): number {
  const ids = (selector.match(/#[\w-]+/g) ?? []).length;
  const classes = (selector.match(/\.[\w-]+|\[[^\]]*\]|:(?!:)[\w-]+/g) ?? []).length;
  const types = (selector.replace(/#[\w-]+|\.[\w-]+|\[[^\]]*\]|::?[\w-]+/g, ' ').match(/[a-z][\w-]*/gi) ?? []).length;
  return ids * 10000 + classes * 100 + types;
}

/// The cascaded value of a property for an element, as a browser resolves it
/// (jsdom's own computed style ignores specificity).
function cascaded(element: Element, property: string): string | null {
  let best: { weight: number; order: number; value: string } | null = null;
  let order = 0;
  for (const rule of Array.from(document.styleSheets[0].cssRules)) {
    if (!(rule instanceof CSSStyleRule)) continue;
    order += 1;
    const value = rule.style.getPropertyValue(property);
    if (!value) continue;
    for (const selector of rule.selectorText.split(',').map((s) => s.trim())) {
      if (!element.matches(selector)) continue;
      const weight = specificity(selector);
      if (!best || weight > best.weight || (weight === best.weight && order >= best.order)) best = { weight, order, value };
    }
  }
  return best?.value ?? null;
}

describe('shared style sheet', () => {
  it('leaves html, body and the root transparent, so the frameless window shows through a fading frame', () => {
    const style = document.createElement('style');
    style.textContent = sheet;
    document.head.append(style);
    document.body.innerHTML = '<div id="root"><div class="app-frame"></div></div>';
    for (const element of [document.documentElement, document.body, document.getElementById('root')!]) {
      expect(cascaded(element, 'background-color')).toMatch(/^(transparent|rgba\(0, 0, 0, 0\))$/);
    }
    expect(cascaded(document.documentElement, 'color')).toBe('var(--ink)');
  });
});
