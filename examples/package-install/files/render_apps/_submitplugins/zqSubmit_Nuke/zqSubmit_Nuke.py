# submits Nuke scripts to the farm
VERSION = "10.1.03"
