/*
 * Gives every texture, copies too, a fresh serial and releases its slot on destruction.
 */
#include "engine/render/texture.h"

#include "engine/render/renderer.h"
#include "engine/render/resource_serial.h"

namespace engine {

Texture::Texture(int width, int height) : width_(width), height_(height), serial_(NextResourceSerial()) {}

// The copy starts at version 1 with a new slot of its own.
Texture::Texture(const Texture& other)
    : name(other.name), filterMode(other.filterMode), wrapMode(other.wrapMode), width_(other.width_), height_(other.height_), serial_(NextResourceSerial()) {}

Texture::~Texture() { Renderer::Release(slot_); }

}  // namespace engine
