#pragma once
// The client's screen: the renderer that draws the UI, made on first use, and the screen source
// of the capture manager, which reads what the renderer draws.
#include <string>

#include "platform/render/renderer.h"

struct Image;

namespace app {

// The client's renderer; nullptr when it cannot be made (the reason logged once and given in
// `error`).
render::Renderer* ScreenRenderer(std::string* error = nullptr);
// Drops the renderer (at exit and between tests).
void ReleaseScreenRenderer();

// A frame as a capture image (rows bottom up).
Image FrameToImage(const render::FrameView& frame);
// Makes the renderer the capture manager's screen source: a capture draws the UI as it stands
// at the end of the frame. Without a renderer the screen reads black.
void InstallCaptureScreen();

}  // namespace app
