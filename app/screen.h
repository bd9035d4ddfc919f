#pragma once
// The client's screen: the renderer that draws the UI, made on first use, and the screen source
// of the capture manager, which reads what the renderer draws. Part of the drawing module (and
// linked directly by tests and benchmarks).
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
// The UI as it stands, drawn by the renderer, as a capture image; black without a renderer.
Image CaptureScreen();
// Makes CaptureScreen the capture manager's screen source (a capture draws the UI as it stands
// at the end of the frame).
void InstallCaptureScreen();

}  // namespace app
