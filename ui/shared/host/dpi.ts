/// Sizes and positions in logical (CSS) or physical (device) pixels, as the
/// window operations take them.

export class LogicalSize {
  readonly type = 'Logical';
  constructor(public width: number, public height: number) {}
  toPhysical(scale: number): PhysicalSize {
    return new PhysicalSize(Math.round(this.width * scale), Math.round(this.height * scale));
  }
}

export class PhysicalSize {
  readonly type = 'Physical';
  constructor(public width: number, public height: number) {}
  toLogical(scale: number): LogicalSize {
    return new LogicalSize(this.width / scale, this.height / scale);
  }
}

export class LogicalPosition {
  readonly type = 'Logical';
  constructor(public x: number, public y: number) {}
  toPhysical(scale: number): PhysicalPosition {
    return new PhysicalPosition(Math.round(this.x * scale), Math.round(this.y * scale));
  }
}

export class PhysicalPosition {
  readonly type = 'Physical';
  constructor(public x: number, public y: number) {}
  toLogical(scale: number): LogicalPosition {
    return new LogicalPosition(this.x / scale, this.y / scale);
  }
}
