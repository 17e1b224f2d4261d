/*
 * Shows one of three images according to the button's state, or the backdrop where that state has
 * no image. Painting and image storage go through the owner, which must outlive the button.
 */
#include "platform/display/SDLPushButtonRegion.h"

#include "platform/display/SDLVisualisation.h"

SDLPushButtonRegion::~SDLPushButtonRegion()
{
    owner_.forgetRegion(this);
    for (VisImage*& image : images_) {
        owner_.dropImage(image);
        image = nullptr;
    }
}

void SDLPushButtonRegion::show(bool visible)
{
    visible_ = visible;
    owner_.applyPendingLayout();
}

void SDLPushButtonRegion::place(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    if (visible_)
        owner_.applyPendingLayout();
}

// The state indexes the image array, so it must be 0 to 2.
void SDLPushButtonRegion::setState(std::int32_t state)
{
    if (state == state_)
        return;
    state_ = state;
    repaint();
}

void SDLPushButtonRegion::setImage(std::int32_t state, VisImage* image)
{
    owner_.dropImage(images_[state]);
    images_[state] = owner_.copyImage(image);
    // An image for another state is only stored; it appears when setState switches to it.
    if (visible_ && state_ == state)
        repaint();
}

void SDLPushButtonRegion::repaint()
{
    if (VisImage const* image = images_[state_]) {
        owner_.blitImage(image, x_, y_);
        // The dirty area follows the image's size, not the button's.
        owner_.addDirty(x_, y_, image->width, image->height);
    } else {
        owner_.paintBackdrop(x_, y_, width_, height_);
    }
}
