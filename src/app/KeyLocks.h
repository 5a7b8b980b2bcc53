// The keyboard's lock states (Caps, Num, Scroll) where the windowing system
// reports them (X11); elsewhere they are unknown.
#pragma once

namespace tv {

struct KeyLockState {
  bool known = false;  // false: the platform does not report the locks
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

KeyLockState QueryKeyLocks();

}  // namespace tv
