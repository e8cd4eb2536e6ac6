// Whether the stores of this process wait for their writes to reach the disk.
#pragma once

namespace eng {

/// On by default: a profile written is on the disk before the game goes on. A process whose data
/// folders are scratch, thrown away after each run (the verifier's replays), turns it off: the
/// waits (and the journal files beside each store) would be most of a replay's time and
/// protect nothing.
class Durability {
 public:
  static bool WaitForDisk();
  static void SetWaitForDisk(bool wait);
};

}  // namespace eng
