# submits Maya scenes to the farm
VERSION = "10.1.04"
