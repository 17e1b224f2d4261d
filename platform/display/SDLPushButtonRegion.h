#ifndef PLATFORM_DISPLAY_SDLPUSHBUTTONREGION_H
#define PLATFORM_DISPLAY_SDLPUSHBUTTONREGION_H

#include "platform/display/Visualisation.h"

#include <cstdint>

class SDLVisualisation;

/// A push button of the SDL back end: keeps its own copies of its images and
/// removes itself from its owner when deleted (before the owner goes).
class SDLPushButtonRegion : public VisPushButtonRegion
{
public:
    enum State : std::int32_t
    {
        kNormal = 0,
        kHover = 1,
        kPressed = 2
    };

    explicit SDLPushButtonRegion(SDLVisualisation& owner) : owner_(owner) {}
    ~SDLPushButtonRegion() override;
    SDLPushButtonRegion(SDLPushButtonRegion const&) = delete;
    SDLPushButtonRegion& operator=(SDLPushButtonRegion const&) = delete;

    void show(bool visible) override;
    void place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void setNormalImage(VisImage* image) override { setImage(kNormal, image); }
    void setPressedImage(VisImage* image) override { setImage(kPressed, image); }
    void setHoverImage(VisImage* image) override { setImage(kHover, image); }
    void setKeyCode(std::int32_t code) override { keyCode_ = code; }

    bool contains(std::int32_t px, std::int32_t py) const
    {
        return x_ <= px && px < std::int64_t{x_} + width_ && y_ <= py && py < std::int64_t{y_} + height_;
    }
    std::int32_t keyCode() const { return keyCode_; }
    std::int32_t state() const { return state_; }
    /// A change to a new state repaints the button.
    void setState(std::int32_t state);

private:
    void setImage(std::int32_t state, VisImage* image);
    void repaint();

    SDLVisualisation& owner_;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool visible_ = false;
    std::int32_t keyCode_ = 0;
    VisImage* images_[3] = {nullptr, nullptr, nullptr};
    std::int32_t state_ = kNormal;
};

#endif
