#pragma once
// Receives the region a city picker chose, as a dictionary of texts. The bank city
// picker hands over provinceName, cityName, provinceCode and cityCode; the bill region
// picker the chosen city's row (provinceid, cityid, cityname...) with the province's
// provincename and provinceid.
#include "tarnwel/service/Fields.h"

namespace tarnwel {

class TWLCitySelectDelegate {
public:
  virtual ~TWLCitySelectDelegate() = default;
  virtual void didSelectCity(const Dictionary& city) = 0;
};

}  // namespace tarnwel
