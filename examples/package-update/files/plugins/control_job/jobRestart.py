# restarts a job from the control window
print("restart")
