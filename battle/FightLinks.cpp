/*
 * Assigning null empties a std::function and drops whatever its callable had captured.
 */
#include "battle/FightLinks.h"

void FightLinks::Reset() {
  showSelectHero = nullptr;
  gemNumber = nullptr;
  cardNumber = nullptr;
  resetCardPreview = nullptr;
  heroesChange = nullptr;
  showHeroCard = nullptr;
  showResource = nullptr;
}
