#pragma once
// Adding a credit card for repayment (TWLRepaymentScenes.h).
#include "tarnwel/cards/TWLRepaymentScenes.h"
