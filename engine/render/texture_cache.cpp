// Per-renderer texture cache: least recently used first out, within a byte budget.
#include "engine/render/texture_cache.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <iterator>

#include "engine/core/log.h"

namespace eng {
namespace {

// Keeps textures by key and decides when each is freed. Find and Put stamp an entry with the
// current picture number and clock time and move its key to the front of one recency list, so the
// back is always the oldest. Put then trims to the byte budget, while NextFrame closes a picture
// and runs the age and family sweeps. Every removal of a single entry goes through Erase, which
// keeps the map, list, family counts, opaque set and byte total in step.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// How often the idle sweep runs; finer would cost more than it frees.
constexpr double kSweepSeconds = 0.25;

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer)
    : TextureCache(renderer, Limits{}, SteadySeconds) {}

TextureCache::TextureCache(SDL_Renderer* renderer, Limits limits, Clock clock)
    : renderer_(renderer), limits_(limits), clock_(std::move(clock)) {
  nextSweep_ = clock_() + kSweepSeconds;
}

TextureCache::~TextureCache() {
  Clear();
}

bool TextureCache::Opaque(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  if (!f->Amask) return f->palette == nullptr;  // a palette may hold a colour key
  if (f->BytesPerPixel != 4) return false;       // not worth a look: drawn blended
  if (SDL_MUSTLOCK(surface)) return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] & f->Amask) != f->Amask) return false;
  }
  return true;
}

void TextureCache::Touch(Slot& slot) {
  slot.lastFrame = frame_;
  slot.lastTime = clock_();
  if (!slot.family.empty()) {
    Family& f = families_[slot.family];
    f.lastUse = slot.lastTime;
    f.lastFrame = frame_;
  }
  // Splicing moves the node without copying it, so the iterator held in the slot stays valid.
  order_.splice(order_.begin(), order_, slot.order);
}

void TextureCache::Erase(std::unordered_map<std::string, Slot>::iterator it) {
  SDL_DestroyTexture(it->second.entry.texture);
  // The address may be handed to a later texture, which must not inherit this one's opaque mark.
  opaque_.erase(it->second.entry.texture);
  ++freed_;
  bytes_ -= BytesOf(it->second.entry.width, it->second.entry.height);
  order_.erase(it->second.order);
  if (!it->second.family.empty()) {
    auto f = families_.find(it->second.family);
    if (f != families_.end() && --f->second.members <= 0) families_.erase(f);
  }
  entries_.erase(it);
}

const TextureCache::Entry* TextureCache::Find(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  Touch(it->second);
  return &it->second.entry;
}

const TextureCache::Entry* TextureCache::Put(const std::string& key, SDL_Surface* surface,
                                             const std::string& family) {
  if (!surface) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!tex) {
    Log::Error(std::string("render: cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  // The new texture already exists here, so a failed upload leaves the old entry in place. The old
  // one goes before its key is pushed again, or the list would hold the key twice.
  if (auto old = entries_.find(key); old != entries_.end()) Erase(old);
  order_.push_front(key);
  Slot& slot = entries_[key];
  slot.entry = {tex, surface->w, surface->h, Opaque(surface)};
  if (slot.entry.opaque) opaque_.insert(tex);
  slot.order = order_.begin();
  slot.lastFrame = frame_;
  slot.lastTime = clock_();
  slot.family = family;
  if (!family.empty()) {
    Family& f = families_[family];
    ++f.members;
    f.lastUse = slot.lastTime;
    f.lastFrame = frame_;
    // The member it replaces stops being drawn in this picture or the next.
    if (f.members > 1) replacedChecks_ = 2;
  }
  bytes_ += BytesOf(surface->w, surface->h);
  EvictToBudget();
  // Eviction cannot have taken this entry, since it carries the current picture number. Map growth
  // does not move it either, so the pointer holds until the entry is erased.
  return &slot.entry;
}

void TextureCache::EvictToBudget() {
  // From the least recently used end; the first one drawn in this picture ends the walk,
  // since everything after it in the order was drawn in this picture too.
  while (bytes_ > limits_.budgetBytes && !order_.empty()) {
    // The list and the map hold the same keys, so the lookup needs no check for a miss.
    auto it = entries_.find(order_.back());
    if (it->second.lastFrame == frame_) break;
    Erase(it);
  }
}

void TextureCache::NextFrame() {
  ++frame_;
  if (replacedChecks_ > 0) {
    --replacedChecks_;
    FreeReplacedLarge();
  }
  const double now = clock_();
  if (now < nextSweep_) return;
  nextSweep_ = now + kSweepSeconds;
  while (!order_.empty()) {
    auto it = entries_.find(order_.back());
    const Slot& s = it->second;
    // The picture number has already advanced, so a difference of 1 means drawn in the picture
    // just finished. The list runs from oldest to newest, so the first entry to keep ends the
    // walk.
    if (now - s.lastTime < limits_.idleSeconds || frame_ - s.lastFrame <= 1) break;
    Erase(it);
  }
  SweepSiblings(now);
}

void TextureCache::SweepSiblings(double now) {
  const double idle = limits_.siblingIdleSeconds;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Slot& s = it->second;
    auto next = std::next(it);
    if (!s.family.empty() && frame_ - s.lastFrame > 1 && now - s.lastTime >= idle) {
      auto f = families_.find(s.family);
      // Measured against the family's last use, not the present: a member last drawn at 10.0 s
      // goes if a sibling was drawn at 10.3 s with a limit of 0.25. If the whole family stopped at
      // 10.0, the gap is 0 and its newest member waits for the ordinary idle limit.
      if (f != families_.end() && f->second.members > 1 && f->second.lastUse - s.lastTime >= idle)
        Erase(it);
    }
    it = next;
  }
}

void TextureCache::FreeReplacedLarge() {
  const std::uint64_t last = frame_ - 1;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const Slot& s = it->second;
    auto next = std::next(it);
    // A member drawn earlier in the picture that added its sibling still passes as current on the
    // first check; the second, one picture later, catches it.
    if (!s.family.empty() && s.lastFrame < last &&
        BytesOf(s.entry.width, s.entry.height) >= limits_.largeBytes) {
      auto f = families_.find(s.family);
      if (f != families_.end() && f->second.lastFrame == last) Erase(it);
    }
    it = next;
  }
}

void TextureCache::Clear() {
  for (auto& [key, s] : entries_) SDL_DestroyTexture(s.entry.texture);
  // Counted before the map is emptied, so callers comparing freed() notice that their textures are
  // gone.
  freed_ += entries_.size();
  opaque_.clear();
  entries_.clear();
  order_.clear();
  families_.clear();
  bytes_ = 0;
}

}  // namespace eng
