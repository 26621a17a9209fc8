#pragma once
// The bound credit cards, for repayment (TWLRepaymentScenes.h).
#include "tarnwel/cards/TWLRepaymentScenes.h"
