// Routine scheduling: when each kind of wait is over, and cleanup of ended routines.
#include "engine/core/routine.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace eng {

// Runs coroutines through records that hold their frames: Start takes a frame and resumes it to
// its first wait, Resume logs an exception or marks the end, and Stamp turns the requested wait
// into a deadline and a counter mark. A pass asks Due about those stamps and resumes what has come
// up, so the clock must move on before a pass is called. Stopping only sets a flag; Sweep drops
// flagged records and destroys their frames once passDepth_ is back at 0.
Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

void RoutineScheduler::Clear() {
  for (auto& r : records_)
    if (r->h) r->h.destroy();
  records_.clear();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
  auto rec = std::make_unique<Record>();
  rec->h = routine.release();
  // An empty Routine uses up no id and yields handle 0.
  if (!rec->h) return {};
  rec->id = nextId_++;
  rec->owner = owner;
  Record& r = *rec;
  records_.push_back(std::move(rec));
  ++passDepth_;  // the first run may start or stop other routines; keep the list stable
  Resume(r);
  --passDepth_;
  // Copied out first, since Sweep frees the record behind r when the routine has already ended.
  RoutineHandle handle{r.id};
  if (passDepth_ == 0) Sweep();
  return handle;
}

void RoutineScheduler::Resume(Record& r) {
  r.h.resume();
  // An exception also leaves the coroutine at its final suspend point, so this test must come
  // before done() or the error would go unlogged.
  if (r.h.promise().error) {
    try {
      std::rethrow_exception(r.h.promise().error);
    } catch (const std::exception& e) {
      Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
      Log::Error("routine ended by an unknown exception");
    }
    r.stopped = true;
    return;
  }
  if (r.h.done()) {
    r.stopped = true;
    return;
  }
  Stamp(r);
}

void RoutineScheduler::Stamp(Record& r) {
  WaitState& w = r.h.promise().wait;
  switch (w.kind) {
    case WaitKind::GameSeconds:
      // At game time 2.0 a wait of 0.1 s ends at 2.1; the frame mark makes even a wait of 0 s last
      // until a later frame.
      w.until = clock_.gameTime + w.amount;
      w.mark = clock_.frame;
      break;
    case WaitKind::RealSeconds:
      w.until = clock_.realTime + w.amount;
      w.mark = clock_.frame;
      break;
    case WaitKind::PhysicsStep:
      w.mark = clock_.physicsStep;
      break;
    case WaitKind::EndOfFrame:
      w.mark = clock_.endOfFramePass;
      break;
    case WaitKind::NextFrame:
    case WaitKind::Until:
    case WaitKind::None:
      w.mark = clock_.frame;
      break;
  }
}

bool RoutineScheduler::Due(const Record& r, WaitKind pass) const {
  const WaitState& w = r.h.promise().wait;
  // Timed waits compare with a small tolerance so 6 frames of 1/60 s end a 0.1 s wait.
  constexpr double kEps = 1e-6;
  switch (pass) {
    case WaitKind::PhysicsStep:
      return w.kind == WaitKind::PhysicsStep && clock_.physicsStep > w.mark;
    case WaitKind::EndOfFrame:
      return w.kind == WaitKind::EndOfFrame && clock_.endOfFramePass > w.mark;
    default:
      if (clock_.frame <= w.mark) return false;
      switch (w.kind) {
        case WaitKind::NextFrame:
        case WaitKind::None:
          return true;
        case WaitKind::GameSeconds:
          return clock_.gameTime + kEps >= w.until;
        case WaitKind::RealSeconds:
          return clock_.realTime + kEps >= w.until;
        case WaitKind::Until:
          return !w.condition || w.condition();
        // Physics and end-of-frame waits belong to the other passes; their marks hold other
        // counters, so the frame test above means nothing for them.
        default:
          return false;
      }
  }
}

void RoutineScheduler::Pass(WaitKind pass) {
  ++passDepth_;
  const std::size_t n = records_.size();
  // Routines started during the pass land at index n or later and wait for the next one; r stays
  // valid when records_ regrows because each record has its own allocation.
  for (std::size_t i = 0; i < n && i < records_.size(); ++i) {
    Record& r = *records_[i];
    if (r.stopped || !Due(r, pass)) continue;
    Resume(r);
  }
  --passDepth_;
  if (passDepth_ == 0) Sweep();
}

void RoutineScheduler::ResumeFrameWaits() {
  Pass(WaitKind::NextFrame);
}
void RoutineScheduler::ResumePhysicsWaits() {
  Pass(WaitKind::PhysicsStep);
}
void RoutineScheduler::ResumeEndOfFrameWaits() {
  Pass(WaitKind::EndOfFrame);
}

// Ids start at 1, so an empty handle matches nothing. A routine that stops itself runs on to its
// next wait and is not resumed again.
void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& r : records_)
    if (r->id == handle.id) r->stopped = true;
  if (passDepth_ == 0) Sweep();
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
  for (auto& r : records_)
    if (r->owner == owner) r->stopped = true;
  if (passDepth_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const auto& r) { return r->id == handle.id && !r->stopped; });
}

std::size_t RoutineScheduler::count() const {
  return static_cast<std::size_t>(
      std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->stopped; }));
}

void RoutineScheduler::Sweep() {
  // Most passes end no routine; the list is rebuilt only when one has.
  if (std::none_of(records_.begin(), records_.end(), [](const auto& r) { return r->stopped; }))
    return;
  // Frames are destroyed only here, never while a routine is running.
  std::vector<std::unique_ptr<Record>> keep;
  keep.reserve(records_.size());
  std::vector<Routine::Handle> ended;
  for (auto& r : records_) {
    if (r->stopped)
      ended.push_back(r->h);
    else
      keep.push_back(std::move(r));
  }
  // A Record does not destroy its frame, so from here on only the handles in ended reach the
  // stopped ones.
  records_ = std::move(keep);
  // Destroying a frame runs its locals' destructors, which must not see a half-swept list.
  for (auto h : ended) h.destroy();
}

}  // namespace eng
