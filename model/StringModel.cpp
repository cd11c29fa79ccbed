/*
 * Builds a fresh string and keeps its pitch for later retuning.
 */
#include "model/StringModel.h"

StringModel::StringModel()
{
    initialise();
    nominalFrequency = lowestFrequency;
    nominalKey = tunedKey;
}
