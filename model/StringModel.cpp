#include "model/StringModel.h"

StringModel::StringModel()
{
    initialise();
}
