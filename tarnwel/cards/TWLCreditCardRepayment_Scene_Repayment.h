#pragma once
// The repayment of one credit card (TWLRepaymentScenes.h).
#include "tarnwel/cards/TWLRepaymentScenes.h"
