#pragma once
// The bound payee cards, for bank transfers (TWLRepaymentScenes.h).
#include "tarnwel/cards/TWLRepaymentScenes.h"
