// Frame buffers to and from PNG files (8-bit RGB; a finished picture is opaque).
#pragma once

#include <string>

#include "platform/gui/FrameBuffer.h"

// On failure returns false with a one-line reason in error.
bool writePng(const std::string& path, const FrameBuffer& picture, std::string& error);
// Replaces picture with the file's pixels, made opaque.
bool readPng(const std::string& path, FrameBuffer& picture, std::string& error);
