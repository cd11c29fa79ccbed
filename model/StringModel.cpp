// placeholder: implementation comes with its layer
