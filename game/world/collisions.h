// The collision pass: wraps the field, finds contacts, applies lives and points.
#pragma once

int checkCollisions();  // returns 0
void shipLost();
void alienDestroyed();
