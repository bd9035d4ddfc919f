#pragma once
// The toolkit's own frame clock for transitions, value tweens of widgets and scrolling: it
// advances everything registered once per engine frame (real frame time by default). Work
// registered during a frame starts in the next one.
#include <cstdint>
#include <memory>

namespace ui {

class Ticking {
 public:
  virtual ~Ticking() = default;
  // Advances by the frame's real and scaled time; false once finished.
  virtual bool Tick(float unscaledDt, float scaledDt) = 0;

 private:
  friend struct TickerAccess;
  bool registered_ = false;
  int64_t bornFrame_ = 0;
};

// Registers (once) an object to be ticked until Tick returns false or the object is gone.
void StartTicking(const std::shared_ptr<Ticking>& item);
// Drops everything registered (tests).
void ResetTicker();

}  // namespace ui
