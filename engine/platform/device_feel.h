#pragma once
// What the device offers for the feel of play: a short vibration, and whether the player's system
// asks for less motion. In the browser: navigator.vibrate (phones' browsers that allow it; others
// ignore it) and the media query (prefers-reduced-motion: reduce). Natively neither exists: no
// vibration, no wish for less motion.
namespace eng::platform {

/// Asks for a vibration of `ms` milliseconds where the browser allows it. Nothing natively.
void Vibrate(int ms);
/// Vibrations asked for since start (counted everywhere, so tests see the calls).
int VibrationsAsked();
/// True when the system asks for less motion (false natively).
bool PrefersReducedMotion();

}  // namespace eng::platform
