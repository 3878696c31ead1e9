#pragma once
// Forward declarations of the stage's types, so that headers elsewhere can name them cheaply.

namespace engine {

class AnimationClip;
class Animator;
class Camera;
class FigureAnimator;
class ParticleEmitter;
class SpriteRenderer;
struct FigureAnimation;
struct FigureAsset;
struct Particle;
struct Sprite;

}  // namespace engine
