// Textures made for one renderer (rasterised sprites, rendered text), kept while they are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

/// Textures belong to the renderer that made them, so each backend owns one cache and frees
/// it before its renderer. Memory is bounded two ways: a texture unused for `idleSeconds` of
/// real time is freed (labels whose text keeps changing, sizes a zoom has passed), and when the
/// textures' bytes (width x height x 4) pass `budgetBytes` the least recently used go first.
/// Textures drawn in the current picture are never evicted (a picture that needs more than
/// the budget gets it), nor for idleness those of the previous one, so a long stalled frame
/// does not empty the cache. Ages count in real time, not pictures, so a window running at
/// hundreds of pictures a second keeps no more and drops no sooner than one at 60.
/// Textures of one family are one picture at several sizes (a sprite through a zoom, a label
/// that pulses): once a member has gone undrawn for `siblingIdleSeconds` while another is
/// drawn, it is freed well before the idle time, since the size in use has moved on. A large
/// one (`largeBytes` or more: a background wider than the screen) goes as soon as a picture
/// has drawn a sibling and not it, so a zoom never holds two sizes of it for long.
class TextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    /// Every pixel fully opaque: drawn at full alpha it hides what lies under it.
    bool opaque = false;
  };
  /// Seconds of real time, from any fixed start.
  using Clock = std::function<double()>;
  struct Limits {
    std::size_t budgetBytes = std::size_t{64} << 20;
    double idleSeconds = 4;
    double siblingIdleSeconds = 0.25;
    std::size_t largeBytes = std::size_t{1} << 20;
  };

  explicit TextureCache(SDL_Renderer* renderer);
  TextureCache(SDL_Renderer* renderer, Limits limits, Clock clock);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The entry under `key`, marked as used this picture; nullptr when there is none.
  const Entry* Find(const std::string& key);
  /// Makes a texture from `surface` (which stays the caller's) and keeps it under `key`,
  /// replacing an older one, then evicts down to the budget. `family` (optional) names the
  /// picture the texture shows, whatever its size. nullptr (logged) when the renderer
  /// refuses it.
  const Entry* Put(const std::string& key, SDL_Surface* surface, const std::string& family = {});

  /// Starts a new picture: frees textures that have gone unused too long.
  void NextFrame();
  std::size_t size() const { return entries_.size(); }
  /// Estimated texture memory held: width x height x 4 over every entry.
  std::size_t bytes() const { return bytes_; }
  const Limits& limits() const { return limits_; }
  /// New limits, applied from the next picture on.
  void SetLimits(const Limits& limits) { limits_ = limits; }
  void Clear();
  /// Textures freed so far. While it stays the same, a texture seen twice is the same picture
  /// (a freed texture's address may be given to a new one).
  std::uint64_t freed() const { return freed_; }
  /// True when `texture` is one of this cache's and fully opaque.
  bool opaque(SDL_Texture* texture) const { return opaque_.count(texture) > 0; }
  /// Whether every pixel of `surface` has full alpha (a surface without alpha has).
  static bool Opaque(const SDL_Surface* surface);

  static std::size_t BytesOf(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  }

 private:
  struct Slot {
    Entry entry;
    std::uint64_t lastFrame = 0;
    double lastTime = 0;
    std::list<std::string>::iterator order;  // place in order_
    std::string family;
  };
  struct Family {
    double lastUse = 0;           // the last time any member was drawn
    std::uint64_t lastFrame = 0;  // and the picture
    int members = 0;
  };
  void Touch(Slot& slot);
  void Erase(std::unordered_map<std::string, Slot>::iterator it);
  /// Frees least recently used textures not drawn in this picture until the bytes fit the
  /// budget.
  void EvictToBudget();
  /// Frees members of a family that a sibling has replaced on screen.
  void SweepSiblings(double now);
  /// Frees large members of a family that the last picture drew a sibling of, and not them.
  void FreeReplacedLarge();

  SDL_Renderer* renderer_;
  Limits limits_;
  Clock clock_;
  std::uint64_t frame_ = 0;
  double nextSweep_ = 0;
  int replacedChecks_ = 0;  // pictures still to look for replaced large members in
  std::size_t bytes_ = 0;
  std::uint64_t freed_ = 0;
  std::unordered_set<SDL_Texture*> opaque_;
  std::unordered_map<std::string, Slot> entries_;
  std::list<std::string> order_;  // keys, most recently used first
  std::unordered_map<std::string, Family> families_;
};

}  // namespace eng
