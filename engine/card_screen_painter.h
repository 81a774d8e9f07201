// The card screens drawn with the real 2D overlay and the texture cache.
#pragma once

// Installs the overlay painter for the card screens (setCardPainter).
void installOverlayCardPainter();
// Loads the six card-screen pictures while the card is still in, so a wait can show them.
void preloadCardScreenTextures();
// Gives the cache back the painter's references to those pictures: a cache emptied whole (a test
// that ends a session) would otherwise leave it drawing with texture names GL no longer holds.
// The next card screen or preload takes them again.
void releaseCardScreenTextures();
