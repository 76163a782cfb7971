#include "vehicle/driving/vehicle_manager_script.h"

#include "engine/save_store.h"
#include "state/keys.h"

sk::ObjectRef VehicleManagerScript::SelectedCar;
int VehicleManagerScript::car_no = 0;

void VehicleManagerScript::onCreate() {
    const int n = engine().store().getInt(state::kSelectedBus, 0);
    engine().log().print(n);
    // A level started without the garage (nothing chosen yet, or a value that
    // names no bus here) shows the first bus rather than none.
    car_no = n >= 1 && n <= static_cast<int>(Cars.size()) ? n - 1 : 0;
    SelectedCar = Cars[car_no];
    SelectedCar->setActive(true);
}
